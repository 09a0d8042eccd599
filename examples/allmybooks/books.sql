-- A small All My Books 2 database: three books with their authors, subjects
-- and cover pictures. The program keeps its books in an Access file; this
-- makes the same tables in an SQLite file, which the import opens alike. Run
-- from the checkout's top folder (the paths below are relative to it):
--
--   sqlite3 examples/allmybooks/books.amb < examples/allmybooks/books.sql
--
-- It stops at the first error: run again on the same file, it stops at the
-- first table that is already there and adds nothing (rm the file first to
-- make it again).
.bail on
.read tests/fixtures/allmybooks/schema.sql

INSERT INTO Bindings (BindID, BindName) VALUES (1, 'Hardcover'), (2, 'Paperback');
INSERT INTO Location (LocationID, Name) VALUES (1, 'Study'), (2, 'Living room');

INSERT INTO Books (BookID, Modified, adddate, ISBN, synopsis, Pages, locationid, BindID, title, rating, publisher,
                   language, year, price, dewey)
VALUES
    (1, '2021-02-14T18:20:00', '2021-02-14T18:20:00', '9780141439556',
     'Lockwood hears the story of Heathcliff and Catherine.', 416, 1, 2,
     'Wuthering Heights', 90, 'Penguin Classics', 'English', 2003, 8.99, '823.8'),
    (2, '2021-02-14T18:24:00', '2021-02-14T18:24:00', '9780143035008',
     'Anna, Vronsky and Levin in the Russia of the 1870s.', 864, 1, 2,
     'Anna Karenina', 85, 'Penguin Classics', 'English', 2004, 20.00, '891.733'),
    (3, '2021-03-01T09:05:00', '2021-03-01T09:05:00', '9780141439570',
     'A portrait ages while its sitter does not.', 272, 2, 1,
     'The Picture of Dorian Gray', 80, 'Penguin Classics', 'English', 2003, 7.99, '823.8');

INSERT INTO Authors (AuthorID, Name) VALUES
    (1, 'Emily Brontë'), (2, 'Leo Tolstoy'), (3, 'Oscar Wilde'), (4, 'Richard Pevear'), (5, 'Larissa Volokhonsky');
INSERT INTO AuthorsLink VALUES (1, 1), (2, 2), (3, 3);
INSERT INTO TranslatorsLink VALUES (2, 4), (2, 5);

INSERT INTO Subjects (SubjID, Name) VALUES (1, 'Classics'), (2, 'Romance'), (3, 'Gothic');
INSERT INTO SubjectsLink VALUES (1, 1), (1, 3), (2, 1), (2, 2), (3, 1), (3, 3);

INSERT INTO Images (BookID, Cover, image) VALUES
    (1, 1, readfile('examples/allmybooks/pictures/wuthering.jpg')),
    (2, 1, readfile('examples/allmybooks/pictures/annakarenina.jpg')),
    (3, 1, readfile('examples/allmybooks/pictures/doriangray.jpg'));

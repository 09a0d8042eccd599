-- A small Book Library 1.x database: three books, each with its cover in
-- Covers/ beside the database. The program keeps its books in an Access file;
-- this makes the same table in an SQLite file, which the import opens alike.
-- Run from the checkout's top folder (the schema's path is relative to it):
--
--   sqlite3 examples/booklibrary/books.bkd < examples/booklibrary/books.sql
--
-- It stops at the first error: run again on the same file, it stops at the
-- first table that is already there and adds nothing (rm the file first to
-- make it again).
.bail on
.read tests/fixtures/booklibrary/schema.sql

INSERT INTO Book (Title, TitleSort, Type, ISBN, Category, Publisher, Country, Language, Pages, Binding, Year,
    Location, Owner, Status, DatePurchased, Price, Rating, Overview, AuthorSort, Author, Picture, Keywords)
VALUES
    ('Emma', 'Emma', 'Novel', '9780141439587', 'Fiction', 'Penguin Classics', 'United Kingdom', 'English', '474',
     'Paperback', 2003, 'Shelf E', 'Ann', 'Owned', '20200311', 7.99, '4',
     'Emma Woodhouse makes matches for everyone but herself.', 'Austen, Jane', 'Jane Austen',
     'C:\Users\Ann\Documents\Book Library\Covers\emma.jpg', 'classics,romance'),
    ('Little Women', 'Little Women', 'Novel', '9780147514011', 'Fiction', 'Puffin Classics', 'United States',
     'English', '608', 'Paperback', 2014, 'Shelf E', 'Ann', 'Owned', '20200311', 6.99, '5',
     'Meg, Jo, Beth and Amy grow up in Concord.', 'Alcott, Louisa May', 'Louisa May Alcott',
     'C:\Users\Ann\Documents\Book Library\Covers\littlewomen.jpg', 'classics,family'),
    ('The Call of the Wild', 'Call of the Wild', 'Novel', '9780141321059', 'Adventure', 'Puffin Classics',
     'United States', 'English', '160', 'Paperback', 2008, 'Shelf F', 'Ann', 'Owned', '20210105', 5.99, '4',
     'Buck, a dog stolen from his home, learns to live in the Yukon.', 'London, Jack', 'Jack London',
     'C:\Users\Ann\Documents\Book Library\Covers\callofthewild.jpg', 'adventure,dogs');

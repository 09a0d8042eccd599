/*
 * Presents an AccessFile as the engine's TableSource, so that opening the file and copying a table
 * both turn an AccessFileError into an errCorrupt engine error that carries the reader's message.
 */
#include "platform/jet/AccessTableSource.h"

#include "platform/jet/AccessFile.h"

namespace jet {

namespace {

class AccessTableSource final : public TableSource {
public:
    explicit AccessTableSource(const QString& path) : file_(path) {}

    QStringList tableNames() const override { return file_.tableNames(); }

    void copyTable(const QString& table, sqlite3* db) override
    {
        try {
            // Only AccessFileError is translated here; any other exception passes through
            // unchanged.
            file_.copyTable(table, db);
        } catch (const AccessFileError& e) {
            raise(errCorrupt, e.message());
        }
    }

private:
    AccessFile file_;
};

}  // namespace

std::unique_ptr<TableSource> openAccessTableSource(const QString& path)
{
    try {
        return std::make_unique<AccessTableSource>(path);
    } catch (const AccessFileError& e) {
        raise(errCorrupt, e.message());
    }
}

}  // namespace jet

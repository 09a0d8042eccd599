#include "support/ImportTestSupport.h"

#include "platform/graphics/Jpeg.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

QString Text(const Variant& v)
{
    switch (v.type()) {
    case varNull:
    case varEmpty:
        return QStringLiteral("NULL");
    case varBoolean:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case varDouble:
    case varSingle:
    case varCurrency:
        return QString::number(v.toDouble());
    case varDate:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    case varByteArray:
        return QStringLiteral("<%1 bytes>").arg(v.toByteArray().size());
    default:
        return v.toString();
    }
}

Rows Query(DAODatabase& db, const QString& sql)
{
    Rows rows;
    auto rs = db.OpenRecordset(sql, Variant(4), MissingParam);
    const int columns = rs->GetFields()->GetCount();
    for (; !rs->GetEOF(); rs->MoveNext()) {
        QStringList row;
        for (int c = 0; c < columns; ++c)
            row.append(Text(rs->GetCollect(Variant(c))));
        rows.push_back(std::move(row));
    }
    return rows;
}

Rows Query(const QString& path, const QString& sql)
{
    auto engine = CreateDefaultDAOEngine();
    auto db = engine->OpenDatabase(path, Variant(true), Variant(false), MissingParam);
    return Query(*db, sql);
}

QByteArray Bytes(const QString& path, const QString& sql)
{
    auto engine = CreateDefaultDAOEngine();
    auto db = engine->OpenDatabase(path, Variant(true), Variant(false), MissingParam);
    auto rs = db->OpenRecordset(sql, Variant(4), MissingParam);
    return rs->GetCollect(Variant(0)).toByteArray();
}

std::vector<Rows> WholeCatalogue(const QString& path, std::span<const char* const> tables)
{
    std::vector<Rows> all;
    for (const char* table : tables)
        all.push_back(Query(path, QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(table)));
    return all;
}

bool OpenableExclusively(const QString& path)
{
    try {
        auto engine = CreateDefaultDAOEngine();
        return engine->OpenDatabase(path, Variant(true), Variant(false), MissingParam) != nullptr;
    } catch (const EDAOError&) {
        return false;
    }
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

QByteArray Jpeg(int width, int height, Qt::GlobalColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return EncodeJpeg(image, 85);
}

namespace {

QByteArray Saved(int width, int height, Qt::GlobalColor colour, const char* format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

}  // namespace

QByteArray Png(int width, int height, Qt::GlobalColor colour)
{
    return Saved(width, height, colour, "PNG");
}

QByteArray Bmp(int width, int height, Qt::GlobalColor colour)
{
    return Saved(width, height, colour, "BMP");
}

DriverResult RunDriver(const QStringList& args)
{
    QProcess driver;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    driver.setProcessEnvironment(env);
    driver.start(QStringLiteral(VOLARIX_IMPORT_RUN), args);
    driver.waitForFinished(-1);
    DriverResult result;
    result.exitCode = driver.exitStatus() == QProcess::NormalExit ? driver.exitCode() : -1;
    result.lines = QString::fromUtf8(driver.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    return result;
}

QString Shown(QString text)
{
    return text.replace("\r", "\\r");
}

QString NotAnExportError(const QString& path, const QString& program)
{
    return QStringLiteral("An error occurred\r\rThe file \"%1\" is not a %2 export.").arg(path, program);
}

void ExpectDriverRefusesWith(const QString& catalogue, const QString& source, const QString& file,
                             const QString& error, const QString& caption, std::span<const char* const> tables)
{
    const std::vector<Rows> before = WholeCatalogue(catalogue, tables);
    const DriverResult run = RunDriver({"--catalogue", catalogue, "--source", source, file});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.lines, QStringList{caption + " | " + Shown(error)});
    EXPECT_EQ(WholeCatalogue(catalogue, tables), before);
}

void ExpectDriverRefuses(const QString& catalogue, const QString& source, const QString& file,
                         const QString& program, const QString& caption, std::span<const char* const> tables)
{
    ExpectDriverRefusesWith(catalogue, source, file, NotAnExportError(file, program), caption, tables);
}

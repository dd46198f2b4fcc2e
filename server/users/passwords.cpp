/*
 * Turns passwords into salted PBKDF2-HMAC-SHA512 texts, checks typed ones against them, and
 * converts userinfo rows that still hold plain text. Digest and Matches share Derive. Matches
 * re-derives with the iterations, salt and length parsed from the stored text, so older digests
 * keep working after the count changes. Conversion reads and hashes every plain row first, then
 * writes each back only if its text is unchanged.
 */
#include "users/passwords.h"

#include "records/Urecord.h"
#include "schema.h"

#include <QByteArray>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <atomic>
#include <stdexcept>

namespace Passwords {

namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha512");
constexpr int kRealIterations = 210000;
constexpr int kMostIterations = 10000000; // what a stored digest may ask for
constexpr int kSaltBytes = 16;
constexpr int kDigestBytes = 64;

std::atomic<int> g_iterations { kRealIterations };

// Hashes the UTF-8 bytes to the length asked for, which Matches takes from the stored digest; an
// OpenSSL failure throws.
QByteArray Derive(const QString& password, const QByteArray& salt, int iterations, int bytes)
{
    const QByteArray utf8 = password.toUtf8();
    QByteArray out(bytes, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(utf8.constData(), int(utf8.size()), reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()),
                          iterations, EVP_sha512(), bytes, reinterpret_cast<unsigned char*>(out.data()))
        != 1)
        throw std::runtime_error("PBKDF2 failed");
    return out;
}

struct Parsed {
    int iterations = 0;
    QByteArray salt;
    QByteArray digest;
};

bool Parse(const QString& stored, Parsed* parsed)
{
    // A '$' inside any part gives more than four parts, and the text is refused.
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts.at(0) != kScheme)
        return false;
    bool ok = false;
    parsed->iterations = parts.at(1).toInt(&ok);
    if (!ok || parsed->iterations < 1 || parsed->iterations > kMostIterations)
        return false;
    // Strict decoding refuses any character outside base64 instead of skipping it.
    const auto salt = QByteArray::fromBase64Encoding(parts.at(2).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto digest = QByteArray::fromBase64Encoding(parts.at(3).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !digest || salt.decoded.isEmpty() || digest.decoded.size() < 16 || digest.decoded.size() > kDigestBytes)
        return false;
    parsed->salt = salt.decoded;
    parsed->digest = digest.decoded;
    return true;
}

bool SameBytes(const QByteArray& a, const QByteArray& b)
{
    // CRYPTO_memcmp takes the same time wherever the bytes differ; it needs equal lengths, so
    // those are compared first.
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

} // namespace

QString Digest(const QString& password)
{
    // The empty text stands for no password, which Matches handles before parsing.
    if (password.isEmpty())
        return QString();
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1)
        throw std::runtime_error("no random bytes for a salt");
    // Read once and written into the text, so a later change of the figure leaves this digest
    // checkable.
    const int iterations = Iterations();
    return kScheme + QLatin1Char('$') + QString::number(iterations) + QLatin1Char('$') + QString::fromLatin1(salt.toBase64())
        + QLatin1Char('$') + QString::fromLatin1(Derive(password, salt, iterations, kDigestBytes).toBase64());
}

bool Matches(const QString& stored, const QString& typed)
{
    if (stored.isEmpty())
        return typed.isEmpty();
    Parsed parsed;
    // A text that is no digest matches nothing: the set's passwords are
    // digests since the server's start converted them, and a text written
    // since is no password anyone was given.
    if (!Parse(stored, &parsed))
        return false;
    // Hashed to the stored digest's length, so a 16-byte digest is compared on 16 bytes.
    return SameBytes(Derive(typed, parsed.salt, parsed.iterations, int(parsed.digest.size())), parsed.digest);
}

bool IsDigest(const QString& stored)
{
    Parsed parsed;
    return Parse(stored, &parsed);
}

int Iterations() { return g_iterations; }

// Zero or a negative figure restores the real one.
void SetIterationsForTests(int iterations) { g_iterations = iterations > 0 ? iterations : kRealIterations; }

namespace {

struct Converted {
    qint64 id;
    QString plain;
    QString digest;
};

// The users whose password is kept as typed, with the digest each gets.
QList<Converted> PlainRows(QSqlDatabase& db)
{
    QList<Converted> rows;
    // Rows without a password are skipped; of the rest, only those IsDigest refuses are converted.
    QSqlQuery q = RunSql(db, QStringLiteral("select id, f_password from userinfo where coalesce(f_password, '')<>''"));
    while (q.next()) {
        const QString stored = q.value(1).toString();
        if (!IsDigest(stored))
            rows.append({ q.value(0).toLongLong(), stored, QString() });
    }
    // The read is released before the slow hashing and before Store's updates.
    q.finish();
    for (Converted& row : rows)
        row.digest = Digest(row.plain);
    return rows;
}

// Stores the digests of rows whose password is still the one read.
int Store(QSqlDatabase& db, const QList<Converted>& rows)
{
    int stored = 0;
    for (const Converted& row : rows) {
        // The old text is part of the condition: a row changed since it was read is left alone and
        // not counted.
        QSqlQuery q = RunSql(db, QStringLiteral("update userinfo set f_password=? where id=? and f_password=?"), { row.digest, row.id, row.plain });
        stored += q.numRowsAffected() > 0 ? 1 : 0;
    }
    return stored;
}

} // namespace

int DigestPlainPasswords(QSqlDatabase& db) { return Store(db, PlainRows(db)); }

int ConvertPlainPasswords(QSqlDatabase& db)
{
    const QList<Converted> rows = PlainRows(db);
    if (rows.isEmpty())
        return 0;
    WriteTransaction tx(db);
    const int stored = Store(db, rows);
    tx.Commit();
    return stored;
}

void ConvertSetFiles(const QStringList& paths, QStringList* errors)
{
    for (const QString& path : paths) {
        // Every file reuses one connection name; the handle leaves scope with the inner block
        // before removeDatabase, as Qt requires.
        const QString name = QStringLiteral("password-conversion");
        {
            QString why;
            QSqlDatabase db = OpenDatabaseFile(path, name, &why);
            try {
                if (!db.isOpen())
                    throw RecordError(why);
                ConvertPlainPasswords(db);
            } catch (const std::exception& e) {
                // A failed file is noted and the next path is still tried.
                errors->append(path + QStringLiteral(": ") + QString::fromUtf8(e.what()));
            }
        }
        QSqlDatabase::removeDatabase(name);
    }
}

} // namespace Passwords

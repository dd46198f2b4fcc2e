#pragma once
// How the server keeps users' passwords: never as typed, only as a salted
// PBKDF2-HMAC-SHA512 digest (OpenSSL's libcrypto), written as one text
//     pbkdf2-sha512$<iterations>$<salt, base64>$<digest, base64>
// in userinfo.f_password. A user without a password has nothing there (an
// empty text or NULL): he logs in with an empty password and no digest is
// worked out. Client statements never read or write that column (clientsql).
#include <QSqlDatabase>
#include <QString>

namespace Passwords {

// The digest text of password with a fresh random salt; an empty password
// gives the empty text (no password).
QString Digest(const QString& password);

// Whether typed is the password that stored keeps. Nothing stored matches
// the empty password only. A stored text that is not a digest matches no
// password: passwords kept as typed are converted once (below), never
// compared as they stand.
bool Matches(const QString& stored, const QString& typed);

// Whether stored is a digest text of this kind (not a password as typed).
bool IsDigest(const QString& stored);

// The iterations of a new digest. Tests that log in with passwords many
// times may lower it (0: back to the real figure); a digest keeps the
// iterations it was made with.
int Iterations();
void SetIterationsForTests(int iterations);

// Puts the digest in place of every password of db's userinfo that is kept
// as typed (an older installation's, a backup's made before digests);
// answers how many. Inside the caller's transaction.
int DigestPlainPasswords(QSqlDatabase& db);
// The same in a transaction of its own; the digests are worked out before
// it waits for the set's write gate. Throws on a failure of the database.
int ConvertPlainPasswords(QSqlDatabase& db);
// At the server's start: the sets' files at paths, each on a connection of
// its own. What cannot be converted is in *errors (it is tried again at the
// next start).
void ConvertSetFiles(const QStringList& paths, QStringList* errors);

} // namespace Passwords

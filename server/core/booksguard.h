#pragma once
// The books change only through posting and the server's own writers. On a
// connection that runs clients' statements, triggers of the connection's
// own (temporary: the file holds none, and connections that run no
// client's statement never see them) refuse, while a client's statement
// runs (ClientSql::Scope), any change of:
// - an audited document (not an order, which a window marks executed): its
//   kind, date, posted and reversed state, counterpart, stores, subject,
//   amounts, points and who audited it; it is not deleted either, no
//   document is written audited or reversed, and no line of an audited
//   document is added, changed, moved or deleted;
// - the journal, the months and their subjects' figures, and the record of
//   the red copies;
// - stock quantities and values (the stocktake's own columns and the limits
//   stay the windows'), subjects' classes and balances, customers' balances
//   and cards' balances; a row holding any of them is not added or deleted.
// The owner (超级用户), who may replace or rebuild the whole set anyway, is
// not held to it: his statements (the maintenance tool's, a repair) pass
// while an Owner lives.
// The corrections the windows make (agent, number, summary, remark,
// spectacles state, due date, settled amount, an order marked executed) and
// what drafts hold stay open to statements. With recursive triggers on, a
// row that REPLACE takes away is refused as a deletion.
#include <QString>

struct sqlite3;

namespace BooksGuard {

// What a refused statement answers.
QString RefusedText();

// Sets the guard up on a connection: the function that tells a client's
// statement from the server's own, and the triggers. False when the
// connection is not open or one of them could not be made (a set without
// one of the guarded tables makes no trigger for it).
bool Install(sqlite3* connection);

// While it lives, the client's statements of the calling thread are the
// owner's when owner is true, and pass the guard.
class Owner {
public:
    explicit Owner(bool owner);
    ~Owner();
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;

private:
    bool m_outer;
};

} // namespace BooksGuard

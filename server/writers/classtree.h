#pragma once
// The save of a category tree with the records that keep its paths.
#include "session/methods.h"

// writeclasstree(tree kind, tree text as the window read it, new tree text,
// moves): moves holds one line "old path=new path" for every node whose path
// the window changed (renamed or moved, its own or an ancestor's). In one
// transaction:
// - the new text is refused unless it reads back as written, every node
//   bears a name a path can hold and siblings differ;
// - the stored tree is never overwritten when it cannot be read, nor when
//   someone else saved it after the window read it;
// - the fixed roots of the subject and the customer trees stay as they are,
//   and no class of those trees moves to another root;
// - a class whose records, or its descendants' records, would be left under
//   no node is not deleted (the answer names how many);
// - the records of a renamed or moved class, and those below it, follow it
//   in every table that keeps the tree's paths.
// Answers "true", or the refusal.
QString writeclasstree(Session& s, const QStringList& args);

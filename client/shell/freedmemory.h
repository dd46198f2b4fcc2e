#pragma once

// Gives the memory the process freed back to the system: after a list of a
// hundred thousand rows is shown, the rows of the list before it and what
// its fill let go would otherwise stay with the process.
void ReleaseFreedMemory();

#pragma once

// The client's table of everything it registers by name: the openers of
// every window and command, the modes of the input dialog and the report
// window's handlers. The program runs it once before its main window is
// made; nothing below this folder calls it.

// Registers every window opener, every input-dialog mode and every report
// handler (idempotent).
void RegisterAllWindowOpeners();

// The modes of the input dialog alone (idempotent).
void RegisterAllDialogModes();

// The report window's handlers and computed branches alone (idempotent).
void RegisterReportHandlers();

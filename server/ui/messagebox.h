#pragma once
#include <QString>

class QWidget;

// The settings window's message boxes: an information box with one button,
// and a Yes/No question that answers true for Yes.
void ShowMessage(QWidget* parent, const QString& text, const QString& caption);
bool AskYesNo(QWidget* parent, const QString& text, const QString& caption);

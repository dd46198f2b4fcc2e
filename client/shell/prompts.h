#pragma once
#include <QString>
#include <functional>

class QWidget;

// The shell's questions that tests answer instead of a user.

// A Yes/No question with the question icon (caption "确认" unless given);
// true on Yes. Tests replace the presenter; Set* answers the previous one.
using QuestionPresenter = std::function<bool(const QString& text, const QString& caption)>;
QuestionPresenter SetQuestionPresenter(QuestionPresenter presenter);
bool AskYesNo(const QString& text, const QString& caption = QString());

// A question with Yes, No and Cancel (caption "确认", question icon, No
// preselected).
enum class Answer { Yes, No, Cancel };
using YesNoCancelPresenter = std::function<Answer(const QString& text, const QString& caption)>;
YesNoCancelPresenter SetYesNoCancelPresenter(YesNoCancelPresenter presenter);
Answer AskYesNoCancel(const QString& text, const QString& caption);

// The save dialog of a backup: starts at suggested (a full path without
// extension), filter "(*.bck)", asks before overwriting; the chosen file
// with ".bck", or empty when cancelled.
using SavePathChooser = std::function<QString(const QString& suggested)>;
SavePathChooser SetSavePathChooser(SavePathChooser chooser);
QString ChooseBackupPath(const QString& suggested);

// The open dialog of an import or a repair (an existing ".bck" file,
// starting in startFolder); the chosen path or empty when cancelled.
using ArchiveOpenChooser = std::function<QString(const QString& startFolder)>;
ArchiveOpenChooser SetArchiveOpenChooser(ArchiveOpenChooser chooser);
QString ChooseArchiveToOpen(const QString& startFolder);

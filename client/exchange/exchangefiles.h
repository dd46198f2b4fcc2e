#pragma once
// What the four exchange windows share without widgets: the exchange
// folders and their files, the texts the exports send, the watermarks an
// export advances, and the names and queries they use.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The absolute path of an exchange folder ("outtemp", "intemp") beside the
// data folder, the one the server uses; empty when it is missing or cannot
// be entered, read and written (the exchange is then refused).
QString ExchangeFolderPath(const QString& name);

// Whether a folder entry takes part in clearing and collecting: every file
// but an archive (a name holding ".bck"), so archives saved into the folder
// are never deleted or packed.
bool TakesPart(const QString& fileName);
// Deletes the files of the folder that take part (hidden ones too);
// sub-folders stay. False when folder is empty text or a file could not be
// deleted. Nothing outside the folder is touched.
bool ClearExchangeFolder(const QString& folder);
// The full paths of the files of the folder that take part, by name.
QStringList CollectExchangeFolder(const QString& folder);

// The folder of a chosen file, kept as the next dialog's start.
QString FolderOfFile(const QString& path);

// The archive names the exports propose (the dialog adds ".bck").
QString HeadOfficeArchiveName(const QString& businessDate);
QString BranchArchiveName(const QString& branchName, const QString& businessDate);
// The name proposed for an archive in folder: name itself, or, when an
// archive of that name is there already (a second export of the day),
// name + "-2", "-3", …, so that one export never replaces another's file.
QString FreeArchiveName(const QString& folder, const QString& name);

// Documents that keep an export back: unaudited, not templates, not orders.
inline const QString kUnauditedDocumentsSql = QStringLiteral(
    "select * from maincheck where ifcheck='false' and djtype not like '%模板%' and djtype not like '%订单%'");

// Whether a control of an export window is on (check box ticked, radio
// button selected), by its name.
using ControlState = std::function<bool(const QString& control)>;
// The date edits an export sends, by key ("edit1" …) in order.
using DateEdits = QList<QPair<QString, QString>>;

// The selection text of the head-office export: the twenty switch keys from
// "CheckBox1" on, then edit1 to edit4; no leading "|".
QString HeadOfficeChoicesText(const ControlState& on, const DateEdits& dates);
// The selection text of the branch export: the ten switch keys, then
// edit1, edit2, edit4, edit5, every item after a "|".
QString BranchChoicesText(const ControlState& on, const DateEdits& dates);

// One watermark row advanced after a complete pack: the row of the
// window's group, set to the id counter of the table.
struct WatermarkStep {
    QString watermark;
    QString counter;
    bool operator==(const WatermarkStep&) const = default;
};
// Which watermarks the choices of each export advance: only the kinds of
// rows sent as "new" or "all"; periods, users and rights advance nothing.
QList<WatermarkStep> HeadOfficeWatermarks(const ControlState& on);
QList<WatermarkStep> BranchWatermarks(const ControlState& on);

// The reply of the head-office import: "true" on its first line, then one
// line per branch document imported under a new number.
bool ImportSucceeded(const QString& reply);
QStringList RenumberedLines(const QString& reply);
// The lines of a reply that name a document the import held back ("…没有导入：
// why"): the package was taken only in part and must be read again later.
QStringList HeldLines(const QString& reply);
// What an import window says above those lines, keeping the archive.
extern const QString kImportedInPartText;

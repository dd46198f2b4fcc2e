#pragma once
// What both export windows add to the exchange frame: check boxes and
// radio groups kept as rows of the window's settings group, the period
// controls, and the export itself (refusal, save dialog, emptied outtemp,
// the server's package under the waiting hint, the pack, the watermarks).
#include "exchangefiles.h"
#include "exchangesettings.h"
#include "exchangewindow.h"

#include <QHash>
#include <QList>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QGridLayout;
class QLineEdit;
class QRadioButton;

class ExportWindow : public ExchangeWindow {
public:
    ExportWindow(QWidget* parent, const QString& formName, const QString& caption, const QString& group, const QString& connectedStatus);

    // A check box or radio button of the window by name ("CheckBox1").
    QAbstractButton* Control(const QString& name) const { return m_controls.value(name); }
    bool On(const QString& name) const;

    // Fills the window when it is first shown.
    virtual void FormShow() = 0;

protected:
    void showEvent(QShowEvent* event) override;
    QCheckBox* CheckBox(const QString& name, const QString& caption);
    // Radio buttons that form one group.
    QList<QRadioButton*> RadioGroup(const QList<QPair<QString, QString>>& namesAndCaptions);
    // The two date edits and pickers of a period: enabled while period is
    // selected; a picker writes its date into its edit. Laid out into row
    // of grid from column on.
    void Period(const QList<QRadioButton*>& group, QRadioButton* period, QLineEdit*& from, QDateEdit*& fromPicker, QLineEdit*& to,
                QDateEdit*& toPicker, QGridLayout* grid, int row, int column);

    // A setting row kept by the window: a check box ("true"/"false") or a
    // radio group (the keyword of its selected button).
    void KeepCheck(const QString& row, const QString& checkBox);
    void KeepRadios(const QString& row, const QList<QPair<QString, QString>>& buttonsAndKeywords);

    // Business date into the four date edits and pickers; the settings read
    // into the controls.
    void ShowDatesAndSettings(const QList<QLineEdit*>& edits, const QList<QDateEdit*>& pickers);
    // The kept settings written in their order; "操作失败。" when one was
    // refused.
    void SaveSettings();

    struct ExportSteps {
        QString archiveName;  // proposed, without ".bck"
        QString method;       // dcalldata or fdtozb
        QString choicesText;
        QString packCaption;  // the hint's caption while packing
        QList<WatermarkStep> watermarks;
        bool clearAfterPack = false;
    };
    // The export after the window's own checks.
    void Export(const ExportSteps& steps);

    ExchangeSettings m_settings;
    ControlState State() const;

    void done(int result) override;

private:
    struct Kept {
        QString row;
        QString checkBox;
        QList<QPair<QString, QString>> radios; // button, keyword
    };
    QHash<QString, QAbstractButton*> m_controls;
    QList<Kept> m_kept;
    bool m_shown = false;
    bool m_saved = false;
};

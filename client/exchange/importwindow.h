#pragma once
// What both import windows do: the right, the open dialog that starts in
// the folder of the last archive, an emptied intemp, the unpack under the
// progress hint, the server's merge under the waiting hint, and intemp
// emptied again after a merge.
#include "exchangesettings.h"
#include "exchangewindow.h"

class ImportWindow : public ExchangeWindow {
public:
    struct Kind {
        QString formName, caption, firstStatus, connectedStatus;
        QString right;       // checked when the import starts
        QString group;       // settings group holding "导入目录"
        QString method;      // drfddata or dralldata
        QString doneText;    // shown after a complete merge
        bool deleteArchive;  // the archive is deleted after a complete merge
    };
    ImportWindow(QWidget* parent, const Kind& kind);

protected:
    void Run() override;
    void showEvent(QShowEvent* event) override;

private:
    Kind m_kind;
    ExchangeSettings m_settings;
};

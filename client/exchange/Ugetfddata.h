#pragma once
#include "importwindow.h"

class QPushButton;

// "导入分店的数据": the head office takes in a branch's archive (server
// method drfddata); the archive is deleted once it is merged. Its button
// "改分店的仓库" moves a branch head office took in under the wrong store to
// its own store (server method fdgck, Ugetfddata_storefix.cpp).
class TFgetfddata : public ImportWindow {
public:
    explicit TFgetfddata(QWidget* parent = nullptr);

    QPushButton* StoreFixButton; // 改分店的仓库(&G)

    void StoreFixClick();
};

// The confirmation of the move: what goes from the store the branch was
// taken in under (fromName, documents of it held here) to toName, and what
// stays.
QString StoreFixQuestion(const QString& fromName, const QString& toName, int documents);

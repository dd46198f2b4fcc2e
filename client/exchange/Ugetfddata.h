#pragma once
#include "importwindow.h"

// "导入分店的数据": the head office takes in a branch's archive (server
// method drfddata); the archive is deleted once it is merged.
class TFgetfddata : public ImportWindow {
public:
    explicit TFgetfddata(QWidget* parent = nullptr);
};

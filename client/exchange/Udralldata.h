#pragma once
#include "importwindow.h"

// "导入总部的数据": a branch takes in the head office's archive (server
// method dralldata); the archive stays where it is.
class TFdralldata : public ImportWindow {
public:
    explicit TFdralldata(QWidget* parent = nullptr);
};

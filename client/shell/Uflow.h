#pragma once
#include "flowpage.h"

// The standard flow page "标准流程": basic records, opening balances,
// documents, drafts, reports and the backup, in the order of the work.
class TFflow : public FlowPage {
public:
    explicit TFflow(QWidget* parent = nullptr);
};

// The simple flow page "简易流程": the few steps of a small shop.
class TFeasyflow : public FlowPage {
public:
    explicit TFeasyflow(QWidget* parent = nullptr);
};

// The client settings of the two pages' tutorial addresses.
inline const QString kFlowTutorialKey = QStringLiteral("tutorial/flow");
inline const QString kEasyFlowTutorialKey = QStringLiteral("tutorial/easyflow");

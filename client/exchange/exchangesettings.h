#pragma once
// The exchange windows' own rows of systemset: one group per window
// (choices, the folder of the last archive, the watermarks), read through
// the providers and written through writeinfo "系统配置信息录入", which
// takes a new row's id on the server in its own transaction.
#include "shell/clientdataset.h"

#include <QHash>
#include <QString>

class ExchangeSettings {
public:
    explicit ExchangeSettings(const QString& group);

    // Reads the group's rows again.
    void Read();
    bool Has(const QString& name) const;
    QString Value(const QString& name) const;
    // Writes one row (made when missing); false when the server refused.
    bool Write(const QString& name, const QString& value);
    // The server's words when it refused the last write with a reason of
    // its own (not a bare "false"); empty otherwise.
    QString Refusal() const { return m_refusal; }

    // The id counters (group "标识") by table name, as they are now.
    static QHash<QString, QString> Counters();

    const QString group;

private:
    ClientDataSet m_rows;
    QString m_refusal;
};

inline const QString kExportFolderRow = QStringLiteral("导出目录");
inline const QString kImportFolderRow = QStringLiteral("导入目录");

/*
 * Checks an operator's right by reading the joined right tables through a ClientDataSet.
 * CheckRightOn builds its query with RightCheckSql and decides from the ifhave column of the first
 * row.
 */
#include "rights.h"

#include "Uerror.h"
#include "sqltext.h"

QString RightCheckSql(const QString& operatorName, const QString& right)
{
    return QStringLiteral("select * from rightinfo,userright,userinfo where userright.userid=userinfo.id and "
                          "userright.rightid=rightinfo.id and userinfo.name=")
        + SqlQuote(operatorName) + QStringLiteral(" and rightinfo.name=") + SqlQuote(right);
}

bool CheckRightOn(ClientDataSet& ds, const QString& operatorName, const QString& right, bool message)
{
    if (operatorName == kSuperUser)
        return true;
    ds.Close();
    ds.Open(RightCheckSql(operatorName, right));
    bool held = false;
    bool refuse = true; // a refusal that may show its box
    if (!ds.IsEmpty()) {
        const QString have = ds.Text(0, QStringLiteral("ifhave"));
        held = have == QLatin1String("true");
        // Only "false" arms the box; with no row refuse stays true, while any other ifhave text
        // refuses silently.
        refuse = have == QLatin1String("false");
    }
    ds.Close();
    if (!held && refuse && message && right != kCostRight)
        ShowMessage(kNoRightText, kInfoCaption);
    return held;
}

#pragma once
// Changes of a customer's points made outside a sale. Each is a document of
// type "积分调整" whose jfchange is the change, audited as every document
// is, so the points list (积分变化查询) explains every balance.
#include "Uposting.h"

#include <QString>

// The audit of a points adjustment: the customer's points move by its
// jfchange.
void PointsAdjustmentAudit(PostingContext& ctx);

// A change of the customer's points made by the server (a reset), inside the
// caller's WholeTransaction: the adjustment is made and audited through
// posting (PostOwnDocument), dated the session's date. Answers "true" or
// posting's refusal (the caller rolls back).
QString AdjustPoints(Session& s, qint64 customerid, double points, const QString& note);

// Inside the open block of a reversal: the points it could not take back
// from the customer, recorded as an adjustment that moves nothing (the
// reversal took only what the customer held). It is the block's own, dated
// as the call, and the block's checks and its commit cover it.
void RecordPointsLeft(PostingContext& ctx, qint64 customerid, double points, const QString& note);

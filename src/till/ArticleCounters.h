#pragma once

#include "data/Money.h"

#include <QList>

namespace vxr {

class Database;
class StatementBatch;

// Pieces and their amount that leave the stock through a barcode (a sale), or
// come back (negative: a return).
struct ArticleMove
{
    qint64 barcodeId = 0;
    qint64 piecesSold = 0;
    Money amountSold;
};

// The running counters of the stock-system articles (Pro_Huo): pieces and
// amount sold, pieces and value in stock. A sale moves pieces from stock to
// sold, a return moves them back; each article is found through the barcode
// scanned (barcode -> style -> article). A barcode of no article moves nothing.
// The articles' rows are written in the order of their keys, whatever the order
// of the lines, so two tills never hold two articles the other way round.
void moveArticleCounters(const Database &db, const QList<ArticleMove> &moves);
// The same, the articles read at once and their updates added to the posting's
// batch of writes.
void moveArticleCounters(const Database &db, const QList<ArticleMove> &moves,
                         StatementBatch &batch);

// Goods received (negative: a receipt reversed): the articles' pieces and value
// in stock go up by the pieces and their amount (piecesSold and amountSold of
// each move stand for the pieces received and their retail value); what was
// sold stays. Same order of the rows as a sale's.
void receiveArticleCounters(const Database &db, const QList<ArticleMove> &moves,
                            StatementBatch &batch);

} // namespace vxr

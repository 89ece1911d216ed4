#pragma once

#include "data/Money.h"

namespace vxr {

class Database;

// The running counters of a stock-system article (Pro_Huo): pieces and amount
// sold, pieces and value in stock. A sale moves pieces from stock to sold, a
// return moves them back; the article is found through the barcode scanned
// (barcode -> style -> article). A barcode of no article moves nothing.
void moveArticleCounters(const Database &db, qint64 barcodeId, qint64 piecesSold, Money amountSold);

} // namespace vxr

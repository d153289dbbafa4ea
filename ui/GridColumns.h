#pragma once

class QTableView;

// Sizes a grid view's columns once, to their content and captions: a column is as wide as its
// widest value or its caption (so captions are never cut), within a limit for long texts;
// check-box columns come out narrow and the last text column takes the room that is left. Later
// edits do not move the widths; the operator may still drag them.
void fitGridColumns(QTableView* view);

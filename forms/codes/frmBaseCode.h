#pragma once

#include "CodeTableWindow.h"

// The shared code tables: document types, classification schemes, carriers, countries and
// regions, languages, currencies, classification-number groups and document sources.
class frmBaseCode : public CodeTableWindow {
    Q_OBJECT
public:
    enum Tab { DocType, Classification, Carrier, Country, Language, Money, ClsGroup, Source };

    explicit frmBaseCode(QWidget* parent = nullptr);
};

#pragma once

#include "LocationChoiceWindow.h"
#include "OperLogCodes.h"

// The locations that take part in reservations (with or without delivery of the item), in local
// and in remote entrusted lending.
class frmPregReleLoca : public LocationChoiceWindow {
    Q_OBJECT
public:
    enum Tab { Reservation = 0, LocalEntrusted, RemoteEntrusted, TabCount };

    explicit frmPregReleLoca(QWidget* parent = nullptr);

    // Rewrites the delivery of the selected chosen entries of the reservation tab.
    void setDelivery(bool delivered);

protected:
    bool loadLists() override;
    bool saveLists() override;
    QStringList rewrittenSet() const override;
    QString saveLogCode() const override { return orglog::PreReleaseLocationsSaved; }
    QString chosenText(int tab, const QListWidgetItem& item) const override;
};

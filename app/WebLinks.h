#pragma once

#include <QString>

// The maker's addresses, from section "Links" of vellum.ini (keys "Web", "Updates", "Manual",
// "Cloud"), each with its default.
struct MakerLinks {
    QString web;
    QString updates;
    QString manual;
    QString cloud;
};

MakerLinks LIB_MakerLinks();

// The client token the cloud platform checks its links with.
inline constexpr const char* CloudToken = "NIYDLVOG_HVX_XHQYYI";

// The cloud platform's page for the library named by system parameter 1 on the server date
// ("yyyy-mm-dd"): the name with every UTF-8 byte percent-encoded and a check code.
QString LIB_CloudAddress(const QString& visitPage, const QString& libraryParameter,
                         const QString& serverDate);
// Characters 4 to 10 of the digest of token, library name and date, in lower case.
QString LIB_CloudCheckCode(const QString& libraryName, const QString& serverDate);
// The online manual's login page; it gets the operator number only, never a password.
QString LIB_ManualAddress(const QString& manualServer, const QString& operatorNo);

// Opens an address in the browser.
bool LIB_OpenAddress(const QString& address);

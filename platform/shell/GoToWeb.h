// The web-link component: opens an address in the desktop's web browser.
// A bare address ("www.example.org") is taken as a web address; the opening
// goes through the program-start seam, so tests see it.
#pragma once

#include <QString>

class TGoToWeb {
public:
    QString URL;

    // The seam's result: above 32 is success.
    int Execute() const;
};

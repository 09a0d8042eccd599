// The Windows interface fonts the forms were designed with.
#pragma once

#include <QFont>

// "Tahoma" at the point size. Where Tahoma is not installed, Qt substitutes a
// sans serif of about its width (Arial, Liberation Sans, DejaVu Sans
// Condensed), so texts laid out for Tahoma still fit their places.
QFont TahomaFont(int pointSize);

// Shared report types: the default page margins the settings object keeps.
#pragma once

// The four default page margins, in the report designer's units.
struct TMargins {
    float Left = 0.0f;
    float Top = 0.0f;
    float Right = 0.0f;
    float Bottom = 0.0f;
};

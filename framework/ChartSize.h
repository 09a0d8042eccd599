// The size of the chart pictures the catalogue draws, shared by the
// statistics form and the page commands that draw charts.
#pragma once

// The widest or highest chart picture drawn, in pixels.
constexpr int MaxChartSide = 4096;

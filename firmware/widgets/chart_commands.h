// The chart commands: "cd" defines a chart with its pens, "cv" records one sample set.
#pragma once

unsigned CmdChartDefine(char* line); // "cd" n x0 y0 x1 y1 mode step min max background [width colour]...
unsigned CmdChartValue(char* line);  // "cv" n value [value...]

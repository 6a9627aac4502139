#include "meter_commands.h"

#include <cstdint>
#include <cstdio>

#include "firmware/common/result_codes.h"
#include "firmware/graphics/color_syntax.h"
#include "firmware/graphics/drawing_state.h"
#include "firmware/serial/transmit.h"
#include "meters.h"

namespace {

// Numbers before the band fields, and before the needle's pivot in "md".
constexpr int LEADING_NUMBERS = 10;
constexpr int DEFINE_MIN_FIELDS = 18;
constexpr int BAND_MIN_FIELDS = 24;
constexpr int BAND_NUMBERS = 4;
constexpr int BAND_FIELDS = BAND_NUMBERS + 2;             // and the two colour words
constexpr int POINT_NUMBERS = 2 * (METER_MAX_POINTS + 1); // the pivot and the needle points

// The leading numbers: meter, bitmap, x, y, (ignored), min, max, initial, angle 1, angle 2.
MeterDefinition leadingPart(const int* n) {
    MeterDefinition definition{};
    definition.index = n[0];
    definition.bitmap = n[1];
    definition.x = originX(n[2]);
    definition.y = originY(n[3]);
    definition.min = n[5];
    definition.max = n[6];
    definition.initial = n[7];
    definition.angle1 = n[8];
    definition.angle2 = n[9];
    return definition;
}

// The pivot and as many needle points as `numbers` hold whole pairs for, the pivot included.
void needlePart(MeterDefinition& definition, const int* n, int numbers) {
    definition.pivotDx = n[0];
    definition.pivotDy = n[1];
    definition.points = numbers / 2 - 1;
    for (int i = 0; i < definition.points; ++i)
        definition.needle[i] = GUI_POINT{n[2 + 2 * i], n[3 + 2 * i]};
}

unsigned defined(const MeterDefinition& definition) {
    switch (meterDefine(definition)) {
    case MeterDefined::Done: return RESULT_OK;
    case MeterDefined::BadIndex:
        // A negative index is refused without a message: "index -1 > max 8" would not be true.
        if (definition.index >= METER_COUNT)
            pout(": index %d > max %d\r", static_cast<int>(definition.index), METER_COUNT);
        return RESULT_ERROR;
    case MeterDefined::BadBitmap:
        pout(": bitmap %d invalid\r", static_cast<int>(definition.bitmap));
        return RESULT_ERROR;
    case MeterDefined::BadInitial: txNotify(":Initial value out of range\r"); return RESULT_ERROR;
    case MeterDefined::BadPen: txNotify(": pen width out of range\r"); return RESULT_ERROR;
    case MeterDefined::BadPoints: break;
    }
    return RESULT_ERROR;
}

unsigned defineWithoutBand(const char* line) {
    int n[LEADING_NUMBERS + POINT_NUMBERS] = {};
    const int fields = std::sscanf(line, METER_DEFINE_FORMAT, &n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &n[6],
                                   &n[7], &n[8], &n[9], &n[10], &n[11], &n[12], &n[13], &n[14], &n[15],
                                   &n[16], &n[17], &n[18], &n[19], &n[20], &n[21], &n[22], &n[23], &n[24],
                                   &n[25], &n[26], &n[27], &n[28], &n[29], &n[30], &n[31]);
    if (fields < DEFINE_MIN_FIELDS) {
        txNotify(": < 18 arguments\r");
        return RESULT_ERROR;
    }
    MeterDefinition definition = leadingPart(n);
    needlePart(definition, n + LEADING_NUMBERS, fields - LEADING_NUMBERS);
    return defined(definition);
}

unsigned defineWithBand(const char* line) {
    int n[LEADING_NUMBERS + BAND_NUMBERS] = {};
    int p[POINT_NUMBERS] = {};
    char color[4] = {}, color2[4] = {};
    const int fields =
        std::sscanf(line, METER_DEFINE_BAND_FORMAT, &n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &n[6], &n[7],
                    &n[8], &n[9], &n[10], &n[11], &n[12], &n[13], color, color2, &p[0], &p[1], &p[2], &p[3],
                    &p[4], &p[5], &p[6], &p[7], &p[8], &p[9], &p[10], &p[11], &p[12], &p[13], &p[14], &p[15],
                    &p[16], &p[17], &p[18], &p[19], &p[20], &p[21]);
    if (fields < BAND_MIN_FIELDS) {
        txNotify(": < 24 arguments\r");
        return RESULT_ERROR;
    }
    MeterDefinition definition = leadingPart(n);
    definition.band = true;
    definition.bandFrom = n[10];
    definition.bandTo = n[11];
    definition.bandRadius = n[12];
    definition.bandPen = n[13];
    definition.bandColor = atoBGR(color);
    definition.bandColor2 = atoBGR(color2);
    needlePart(definition, p, fields - LEADING_NUMBERS - BAND_FIELDS);
    return defined(definition);
}

} // namespace

unsigned CmdMeterDefine(char* line) {
    const bool plain = line[0] == 'm' && line[1] == 'd' && (line[2] == ' ' || line[2] == '\t');
    return plain ? defineWithoutBand(line) : defineWithBand(line);
}

unsigned CmdMeterValue(char* line) {
    int n = 0, v = 0;
    if (std::sscanf(line, METER_VALUE_FORMAT, &n, &v) != 2) return RESULT_ERROR;
    return meterValue(n, v) ? RESULT_OK : RESULT_ERROR;
}

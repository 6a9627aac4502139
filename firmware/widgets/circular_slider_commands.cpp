/*
 * Parses a host line, hands the numbers to the knob code and turns its answer into a result code.
 * A definition travels as a CircSliderDefinition, so when it is refused explain can quote the
 * offending numbers back to the host. The value command sends no message of its own and reports
 * failure through the result code alone.
 */
#include "circular_slider_commands.h"

#include <cstdint>
#include <cstdio>

#include "circular_sliders.h"
#include "firmware/common/result_codes.h"
#include "firmware/graphics/drawing_state.h"
#include "firmware/serial/transmit.h"

namespace {

// The switch has no default and names each CircSetupResult, so a new result needs its own case
// here or it goes out unexplained. Ok sends nothing.
void explain(CircSetupResult result, const CircSliderDefinition& d) {
    switch (result) {
    case CircSetupResult::Ok: break;
    case CircSetupResult::IndexOutOfRange: perr(":hotspot %d out of range\r", int(d.index)); break;
    case CircSetupResult::AnglesOutOfRange:
        perr(":minAngle %d or maxAngle %d out of range\r", int(d.minAngle), int(d.maxAngle));
        break;
    case CircSetupResult::StartDegOutOfRange: perr(":startDeg %d out of range\r", int(d.startDeg)); break;
    case CircSetupResult::KindInvalid: perr(":type %d invalid\r", int(d.kind)); break;
    case CircSetupResult::StartValueOutOfRange: perr(":start value %d out of range\r", int(d.start)); break;
    case CircSetupResult::EmptyRange: txString("Err:max must be greater than min\r"); break;
    case CircSetupResult::PositionOutOfRange: txString("Err:x or y out of range\r"); break;
    case CircSetupResult::RadiusInvalid: txString(":drawRadius or maxRange invalid\r"); break;
    case CircSetupResult::TableFull: txString(":max sliders defined\r"); break;
    case CircSetupResult::BadBackground: txString(":bad background bitmap\r"); break;
    case CircSetupResult::BadThumb: txString(":bad slider bitmap\r"); break;
    case CircSetupResult::RadiusTooLarge:
        perr(":drawRadius %d places slider bitmap outside background bitmap\r", int(d.drawRadius));
        break;
    }
}

} // namespace

unsigned CmdCircSliderDefine(char* line) {
    int n[15] = {};
    if (std::sscanf(line, CIRC_SLIDER_DEFINE_FORMAT, &n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &n[6], &n[7],
                    &n[8], &n[9], &n[10], &n[11], &n[12], &n[13], &n[14]) != 15)
        return RESULT_ERROR;
    // The braces fill the struct by position, so the host's number order must match the member
    // order: maximum before minimum, maxAngle before minAngle. Only x and y pass through the
    // origin functions, because the definition holds screen positions.
    const CircSliderDefinition d{n[0], n[1], originX(n[2]), originY(n[3]), n[4],  n[5],  n[6], n[7],
                                 n[8], n[9], n[10],         n[11],         n[12], n[13], n[14]};
    const CircSetupResult result = CircSliderSetup(d);
    explain(result, d);
    return result == CircSetupResult::Ok ? RESULT_OK : RESULT_ERROR;
}

unsigned CmdCircSliderValue(char* line) {
    int index = 0, value = 0;
    if (std::sscanf(line, CIRC_SLIDER_VALUE_FORMAT, &index, &value) != 2) return RESULT_ERROR;
    return CircSetVarsAndDraw(index, value) > 0 ? RESULT_OK : RESULT_ERROR;
}

/*
 * Passes channel 0 to the instance's own generator; without that buffer nothing is written.
 */
#include "aax/noise_floor_output.h"

namespace ostrilon {

void NoiseFloorOutput::Fill(double** outputs, int frames) OSTRILON_NONBLOCKING
{
  if (outputs && outputs[0])
    mNoiseFloor.Fill(outputs[0], frames);
}

} // namespace ostrilon

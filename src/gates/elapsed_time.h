// Wall-clock timer of the gate extraction tool.
#pragma once

// Seconds since the first call in this process (the first call answers about 0).
double elapsedSeconds();

#pragma once

// Seconds since local midnight, to hundredths.
float TimeOfDay();

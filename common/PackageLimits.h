#pragma once

// How much a package may unpack to (vellum.ini, section [Packages]: MaxUnpackedMB, MaxEntries).
struct PackageLimits {
    int maxUnpackedMB = 256;
    int maxEntries = 1000;
};

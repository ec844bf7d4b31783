-- Stitcher command file: one full-scan chain. Scan-mode net ScanMode at 1,
-- scan-in port ScanIn0, scan-out port ScanOut0, scan clock ScanClock and
-- the test-enable control TestEnable at 1 (the pins the top gets when the
-- scan cells need them).
SCN_CHAIN chain0 MD 1 ScanMode \
            DATA_IN 1 ScanIn0   DATA_OUT 1 ScanOut0 \
            CLOCK   1 ScanClock CONTROL  1 TestEnable

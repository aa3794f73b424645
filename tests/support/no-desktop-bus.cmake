# Read by ctest before it runs any test under tests/: no test reaches a bus of the desktop it runs
# on, nor starts one through its X server (libdbus does when the address is unset). Qt's D-Bus
# thread is not ours to check under ThreadSanitizer, and a tray icon must go to the test's own
# tray host. The program itself keeps the user's bus.
set(ENV{DBUS_SESSION_BUS_ADDRESS} "unix:path=/dev/null/velmo-no-bus")
set(ENV{DBUS_SYSTEM_BUS_ADDRESS} "unix:path=/dev/null/velmo-no-bus")

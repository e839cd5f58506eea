#!/bin/sh
# start: makes the wine prefix of the Windows tests and leaves one wine server running for
# them all, so that no test meets a server that is still starting or already stopping.
# stop: ends that server.
set -u
case $1 in
start)
    wine wineboot --init || exit 1
    wineserver -w
    wineserver -k 2>/dev/null
    # The server outlives this test; it must not hold the test's output open.
    wineserver -p </dev/null >/dev/null 2>&1
    ;;
stop)
    wineserver -k
    ;;
esac

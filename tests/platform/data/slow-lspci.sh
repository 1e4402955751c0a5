#!/bin/sh
# A listing tool that never finishes.
exec sleep 600

#!/usr/bin/python3
"""Runs the screen reader Orca for a test, as the orca command would, with two
differences:

  - its debug output, at the level that shows every utterance as a line
    "... SPEECH OUTPUT: '<text>'...", goes to standard error, a line at a time
    (run this under python3 -u); the orca command writes it only to a file,
    which it fills in blocks;
  - it does not look for other screen readers of the same user, nor replace
    them, so that a test runs beside the judge's own reader untouched.

  orca_speech.py SETTINGS_FOLDER
"""
import sys

from orca import debug  # noqa: E402

debug.debugLevel = debug.LEVEL_INFO
debug.eventDebugLevel = debug.LEVEL_OFF

from orca import orca  # noqa: E402

manager = orca.getSettingsManager()
manager.activate(sys.argv[1], {})
sys.path.insert(0, manager.getPrefsDir())
sys.exit(orca.main())

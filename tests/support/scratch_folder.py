"""One scratch folder for everything a test script makes with tempfile.

Each flow makes homes, key files and saved games for its programs; made apart
in the system's temporary folder, they stayed there after every run. With this
module imported, every tempfile folder and file of the script lies inside one
folder that is removed when the script ends, whatever it ended with (but a
kill).
"""

import atexit
import shutil
import tempfile


def keep_temporary_files_in_one_folder(prefix):
    root = tempfile.mkdtemp(prefix=prefix)
    tempfile.tempdir = root
    # The programs a flow started may still be writing in their homes as the
    # script ends: what cannot be removed is left rather than raising.
    atexit.register(shutil.rmtree, root, True)
    return root

"""Shared helpers: the XML writers of the test tree script and the picture and
sound writers of the core-data script, loaded from those scripts so that the
three content scripts write their files one way."""
import importlib.machinery
import importlib.util
import os

SCRIPTS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def _load_script(module_name, file_name):
    path = os.path.join(SCRIPTS, file_name)
    loader = importlib.machinery.SourceFileLoader(module_name, path)
    spec = importlib.util.spec_from_loader(module_name, loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


tree_xml = _load_script('make_test_techtree', 'make-test-techtree')
core_media = _load_script('make_core_data', 'make-core-data')

E = tree_xml.E
value = tree_xml.value
bool_text = tree_xml.bool_text
write_xml = tree_xml.write_xml
write_text = tree_xml.write_text
write_bytes = tree_xml.write_bytes

Picture = core_media.Picture
clamp_byte = core_media.clamp_byte
Noise = core_media.Noise
RATE = core_media.RATE


def write_tga(path, picture):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    core_media.write_tga(path, picture)


def write_wav(path, values, rate=RATE):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    core_media.write_wav(path, values, rate)


def lang_file(path, entries):
    """Language texts as key=value lines in key order."""
    write_text(path, ''.join('%s=%s\n' % (k, v) for k, v in sorted(entries.items())))

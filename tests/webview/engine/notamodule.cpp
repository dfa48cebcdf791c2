// A shared library that is not a web engine: it has none of the entry points.
extern "C" __attribute__((visibility("default"))) int sonvi_unrelated_entry()
{
    return 1;
}

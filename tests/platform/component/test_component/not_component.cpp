// A shared library that is not a component: it exports no factory.
extern "C" __attribute__((visibility("default"))) int PnTestNotAComponent() { return 1; }

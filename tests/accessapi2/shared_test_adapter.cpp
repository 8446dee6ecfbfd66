// The test family module of the public-API tests, shared with them.
#include "../accessapi/test_adapter.cpp"

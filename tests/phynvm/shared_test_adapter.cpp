// The test family module of the public-API tests, shared with these tests.
#include "../accessapi/test_adapter.cpp"

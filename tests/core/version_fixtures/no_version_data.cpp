// A file with code and data but no version data.
int fixtureWithoutVersionData(int n)
{
    return n * 2;
}

/* A filter library that answers every question but its name: the name is null. */

int FLT_GetVersion(void)
{
    return 1;
}

const char* FLT_GetName(void)
{
    return 0;
}

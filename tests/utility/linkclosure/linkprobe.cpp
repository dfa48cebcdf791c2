// Links one area and uses none of it: what it needs at run time is what the
// area's link line brings.
int main()
{
    return 0;
}

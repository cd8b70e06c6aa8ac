#include "app/korvex_app.h"

int main(int argc, char** argv)
{
    korvex::CKorvexApp app(argc, argv);
    app.InitInstance();
    return 0;
}

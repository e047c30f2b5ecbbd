.class public Lcom/nuv/basic/Basic;
.super Landroid/app/Activity;
.source "Basic.java"

# Stands in for the interpreter: shows the app name and the program it
# would run, read from the resources that the builder rewrites.

.method public constructor <init>()V
    .registers 1
    invoke-direct {p0}, Landroid/app/Activity;-><init>()V
    return-void
.end method

.method protected onCreate(Landroid/os/Bundle;)V
    .registers 6
    invoke-super {p0, p1}, Landroid/app/Activity;->onCreate(Landroid/os/Bundle;)V

    const v1, 0x7f050000
    invoke-virtual {p0, v1}, Lcom/nuv/basic/Basic;->getString(I)Ljava/lang/String;
    move-result-object v1

    const-string v2, "\n"
    invoke-virtual {v1, v2}, Ljava/lang/String;->concat(Ljava/lang/String;)Ljava/lang/String;
    move-result-object v1

    const v2, 0x7f050001
    invoke-virtual {p0, v2}, Lcom/nuv/basic/Basic;->getString(I)Ljava/lang/String;
    move-result-object v2
    invoke-virtual {v1, v2}, Ljava/lang/String;->concat(Ljava/lang/String;)Ljava/lang/String;
    move-result-object v1

    new-instance v0, Landroid/widget/TextView;
    invoke-direct {v0, p0}, Landroid/widget/TextView;-><init>(Landroid/content/Context;)V
    invoke-virtual {v0, v1}, Landroid/widget/TextView;->setText(Ljava/lang/CharSequence;)V
    invoke-virtual {p0, v0}, Lcom/nuv/basic/Basic;->setContentView(Landroid/view/View;)V
    return-void
.end method

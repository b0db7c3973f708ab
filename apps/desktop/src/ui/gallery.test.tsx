// Renders the kit side by side in both schemes: every piece mounts together
// without errors and keeps its accessible names. With KIT_GALLERY_OUT set, the
// markup is also written to that file for a look in a real browser.
import { cleanup, render, screen } from "@testing-library/react";
import { writeFileSync } from "node:fs";
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { CollectPaymentDialog } from "./CollectPaymentDialog";
import { ChipPicker } from "./ChipPicker";
import { DateField, DatePicker } from "./DatePicker";
import { ConfirmDialog } from "./Dialog";
import { Button, ChoiceGroup, FormError, TextField, Toggle } from "./FormKit";
import { CalendarIcon, ClockIcon, PhoneIcon, ShieldCheckIcon, SimIcon, TurkishFlagIcon } from "./icons";
import { FilterToggle, ListToolbar, SortSelect } from "./listTools";
import { initialPaymentChoice } from "./payment";
import { PaymentChoice } from "./PaymentChoice";
import { Badge, Card, FactChip, InfoBlock, KeyValue } from "./pieces";
import { ErrorScreen } from "./screens";
import { Step, StepLayout, StepList, StepPage, StepSummary } from "./StepForm";
import { installDialogSupport } from "./testSupport";
import { ThemeProvider } from "./theme/ThemeProvider";
import { themeCss } from "./theme/tokens";
import { ToastStack } from "./ToastStack";
import { showToast } from "./toasts";

beforeAll(installDialogSupport);
afterEach(cleanup);

const noop = () => {};
const asyncNoop = () => Promise.resolve();

function Gallery() {
  return (
    <ThemeProvider>
      <div className="shell">
        <main className="content">
          <h1 className="page-title">Tamrel bileşenleri</h1>
          <ListToolbar
            sort={
              <SortSelect
                label="Sırala"
                value="priceDesc"
                on
                onChange={noop}
                options={[
                  { value: "newest", label: "En yeni" },
                  { value: "priceDesc", label: "Fiyat: yüksekten düşüğe" },
                ]}
              />
            }
          >
            <input className="fs-search" aria-label="Ara" placeholder="IMEI, müşteri, fiş no" />
            <FilterToggle label="Gecikenler" on onChange={noop} />
            <FilterToggle label="Bugün" on={false} alert onChange={noop} />
          </ListToolbar>
          <div className="grid2" style={{ marginTop: 14 }}>
            <Card title="Müşteri">
              <KeyValue k="Toplam" value="₺12.345,67" strong />
              <KeyValue k="Borç" value="₺1.250" tone="payable" />
              <InfoBlock k="Telefon">0532 111 22 33</InfoBlock>
              <div className="fs-row">
                <Badge label="Hazır" tone="green" dot />
                <Badge label="Onay bekleniyor" tone="orange" />
                <Badge label="Tamirde" tone="blue" />
                <Badge label="İptal" tone="red" />
                <Badge label="Teslim edildi" />
              </div>
              <div className="fs-row">
                <FactChip icon={<PhoneIcon />} label="iPhone 13" title="Cihaz" />
                <FactChip icon={<SimIcon />} label="12 gün" title="SIM süresi" tone="payable" />
                <FactChip icon={<ClockIcon />} title="Gecikti" tone="danger" />
                <FactChip icon={<ShieldCheckIcon />} label="90 gün" title="Garanti" />
                <TurkishFlagIcon />
                <CalendarIcon />
              </div>
            </Card>
            <Card title="Form">
              <TextField label="Ad soyad" required value="Ayşe Yılmaz" onChange={noop} />
              <TextField label="IMEI" mono value="4901542032375 19" error="Geçerli bir IMEI girin." onChange={noop} />
              <ChoiceGroup
                label="Ödeme şekli"
                value="card"
                onChange={noop}
                options={[
                  { value: "cash", label: "Nakit" },
                  { value: "card", label: "Kart" },
                ]}
              />
              <Toggle title="Telefondan yazdırma" sub="Bu bilgisayar şubenin etiketlerini basar." on onChange={noop} />
              <FormError text="Girilen bilgilerde hata var." />
              <div className="fs-row">
                <Button>Kaydet</Button>
                <Button kind="second">Vazgeç</Button>
                <Button kind="ghost">Daha fazla</Button>
                <Button disabled>Bekleyin</Button>
              </div>
            </Card>
          </div>
          <StepPage title="Yeni satış">
            <StepLayout>
              <StepList>
                <Step id="g-branch" number={1} title="Şube" state="done">
                  <ChipPicker
                    label="Arızalar"
                    options={[
                      { value: "screen_broken", label: "Ekran kırık" },
                      { value: "battery", label: "Batarya" },
                    ]}
                    selected={["battery"]}
                    onChange={noop}
                    custom={["Hoparlör cızırtı"]}
                    onCustomChange={noop}
                    customPlaceholder="Başka arıza"
                  />
                </Step>
                <Step id="g-pay" number={2} title="Ödeme" state="warn">
                  <PaymentChoice owed={125000} state={initialPaymentChoice} onChange={noop} credit={0} />
                  <DateField label="Alış tarihi" value="2025-01-06" onChange={noop} />
                </Step>
                <Step id="g-cal" number={3} title="Tarih" state="todo">
                  <DatePicker value="2021-02-10" onChange={noop} />
                </Step>
              </StepList>
              <StepSummary
                title="Özet"
                lines={[
                  { id: "g-branch", label: "Şube", value: "Merkez", state: "done" },
                  { id: "g-pay", label: "Ödeme", state: "warn", value: "₺1.250" },
                  { id: "g-cal", label: "Tarih", state: "todo" },
                ]}
                note="Eksik: Tarih"
                action={{ label: "Satışı kaydet", onClick: noop, disabled: true }}
                secondary={{ label: "Vazgeç", onClick: noop }}
              />
            </StepLayout>
          </StepPage>
          <ErrorScreen message="Sunucuya ulaşılamadı. İnternet bağlantınızı kontrol edin." retry={noop} />
        </main>
        <ToastStack />
      </div>
      <ConfirmDialog
        open={false}
        title="Silinsin mi?"
        body="Geri alınamaz."
        actionLabel="Sil"
        onCancel={noop}
        onConfirm={noop}
      />
      <CollectPaymentDialog open={false} onClose={noop} onSubmit={asyncNoop} refresh={asyncNoop} />
    </ThemeProvider>
  );
}

describe("kit gallery", () => {
  it("renders every piece together with its accessible names", () => {
    showToast({ ok: true, title: "Etiket yazdırıldı", body: "Merkez şube yazıcısı" });
    showToast({ ok: false, title: "Yazıcıya ulaşılamadı", action: { label: "Tekrar dene", run: noop } });
    const { container } = render(<Gallery />);
    for (const [role, name] of [
      ["combobox", "Sırala"],
      ["button", "Gecikenler"],
      ["textbox", "Ad soyad"],
      ["radiogroup", "Ödeme şekli"],
      ["checkbox", "Telefondan yazdırmaBu bilgisayar şubenin etiketlerini basar."],
      ["group", "Arızalar"],
      ["region", "Ödeme"],
      ["button", "Satışı kaydet"],
      ["button", "Tekrar dene"],
      ["button", "Önceki ay"],
    ] as const) {
      expect(screen.getAllByRole(role, { name }).length, `${role} ${name}`).toBeGreaterThan(0);
    }
    const out = process.env.KIT_GALLERY_OUT;
    if (out) {
      writeFileSync(out, container.innerHTML);
      writeFileSync(`${out}.theme.css`, themeCss());
    }
  });
});

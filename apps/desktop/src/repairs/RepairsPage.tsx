// The service desk: the ticket list beside the chosen ticket, and the intake forms.
import { useEffect, useState } from "react";
import { useNavigate, useParams } from "react-router-dom";
import { MessageScreen } from "../ui/screens";
import { EditRepairPage } from "./EditRepairForm";
import { NewRepairForm } from "./NewRepairForm";
import { RepairDetail } from "./RepairDetail";
import { RepairList } from "./RepairList";
import { listTexts } from "./texts";
import "./repairs.css";

/** Ctrl+N or Cmd+N opens a new ticket from anywhere on the desk. */
function useNewTicketKey() {
  const navigate = useNavigate();
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (!(event.ctrlKey || event.metaKey) || event.altKey || event.key.toLowerCase() !== "n") return;
      event.preventDefault();
      navigate("/repairs/new");
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [navigate]);
}

export function RepairsPage() {
  const { id, mode } = useParams();
  const navigate = useNavigate();
  const [noRecords, setNoRecords] = useState(false);
  useNewTicketKey();

  if (id === "new") return <NewRepairForm />;
  if (id && mode === "edit") return <EditRepairPage key={id} repairId={id} />;

  return (
    <section className="ui-page" data-screen="/repairs">
      <div className="ui-page-head">
        <h1 className="page-title">{listTexts.title}</h1>
        <span className="ui-spacer" />
        <button
          type="button"
          className="ui-button ui-button-primary"
          title={listTexts.newTooltip}
          onClick={() => navigate("/repairs/new")}
        >
          {listTexts.newButton}
        </button>
      </div>
      <div className="ui-panes">
        <RepairList openId={id ?? null} onNoRecords={setNoRecords} />
        <div className="ui-panes-main">
          {id ? (
            <RepairDetail key={id} repairId={id} />
          ) : (
            <MessageScreen body={noRecords ? listTexts.noRepairs : listTexts.noSelection} />
          )}
        </div>
      </div>
    </section>
  );
}
